/*
 * Runs a plug-in's editor inside a window the host supplies and keeps its parameters in step with
 * the plug-in's LV2 ports. Open comes first: it reads the host's features, which the later calls
 * depend on, and then opens the editor in the parent window. Host values and audio-side messages
 * come in through PortEvent, while parameter changes made in the editor wait in a queue in the
 * plug-in object until Idle sends them out. The static entry points at the end turn the host's
 * handle back into the instance and make the call through GuardHostCall.
 */
#include "framework/plug/IPlugLV2UI.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>

#include <cmath>
#include <cstring>
#include <string>

#include "framework/plug/HostCallGuard.h"

namespace iplug {

IPlugLV2UI::IPlugLV2UI(std::unique_ptr<IPlugAPIBase> model, const LV2UIPorts& portLayout,
                       LV2UI_Write_Function writeFunction, LV2UI_Controller hostController)
    : plug(std::move(model)), ports(portLayout), write(writeFunction), controller(hostController) {}

// The model must be non-null, as it is used here unchecked. It is still alive when the hook runs,
// because members are destroyed only after this body.
IPlugLV2UI::~IPlugLV2UI() {
    if (IEditor* editor = plug->GetEditor()) {
        editor->Close();
        // The handler captures this, so it must not outlive the binding.
        editor->SetResizeRequestHandler({});
    }
    // Once more after the editor closed, so that a port the hook mirrors settles.
    if (idleHook) idleHook(*this);
}

// Keeps the host's pointers for later calls, not just for Open. The options are only noted in the
// loop, since their keys are URIDs that need the map, which may come later in the list.
void IPlugLV2UI::ReadFeatures(const LV2_Feature* const* features) {
    const LV2_Options_Option* options = nullptr;
    for (int i = 0; features && features[i]; ++i) {
        const LV2_Feature& f = *features[i];
        if (!f.URI) continue;
        if (!std::strcmp(f.URI, LV2_UI__parent))
            parent = reinterpret_cast<uintptr_t>(f.data);
        else if (!std::strcmp(f.URI, LV2_UI__resize) && f.data)
            hostResize = static_cast<const LV2UI_Resize*>(f.data);
        else if (!std::strcmp(f.URI, LV2_UI__touch) && f.data)
            hostTouch = static_cast<const LV2UI_Touch*>(f.data);
        else if (!std::strcmp(f.URI, LV2_URID__map) && f.data)
            map = static_cast<const LV2_URID_Map*>(f.data);
        else if (!std::strcmp(f.URI, LV2_OPTIONS__options))
            options = static_cast<const LV2_Options_Option*>(f.data);
    }
    // A feature without its function counts as absent, so later code tests only the one pointer.
    if (hostResize && !hostResize->ui_resize) hostResize = nullptr;
    if (hostTouch && !hostTouch->touch) hostTouch = nullptr;
    // Without a map both URIDs stay 0, and PortEvent then takes control values but no messages.
    if (!map || !map->map) {
        map = nullptr;
        return;
    }
    eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
    if (ports.pluginUri)
        messageType = map->map(map->handle, (std::string(ports.pluginUri) + kLV2EditorMessageSuffix).c_str());
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
    // The options array ends at an entry whose key is 0. Type and size are checked before the
    // value is read as a float.
    for (const LV2_Options_Option* o = options; o && o->key; ++o)
        if (o->key == scaleFactor && o->type == atomFloat && o->size == sizeof(float) && o->value)
            hostScale = *static_cast<const float*>(o->value);
}

bool IPlugLV2UI::Open(const LV2_Feature* const* features, LV2UI_Widget* widget) {
    IEditor* editor = plug->GetEditor();
    ReadFeatures(features);
    if (!editor || !parent || !widget) return false;
    // The screen's scale as the CLAP editor takes it: the window system's, replaced by the host's.
    editor->OnCreate();
    if (hostScale > 0.f) editor->SetHostScale(hostScale);
    // Set before the window opens; if opening fails, the handler stays until the destructor clears
    // it.
    editor->SetResizeRequestHandler([this](int w, int h) { RequestSize(w, h); });
    if (!editor->Open(parent)) return false;
    *widget = reinterpret_cast<LV2UI_Widget>(editor->NativeWindow());
    if (hostResize) hostResize->ui_resize(hostResize->handle, editor->Width(), editor->Height());
    return true;
}

// The grip or a new screen scale asks for a size: it applies once the host takes it, as in CLAP.
void IPlugLV2UI::RequestSize(int width, int height) {
    IEditor* editor = plug->GetEditor();
    if (!hostResize || (width == editor->Width() && height == editor->Height())) return;
    // ui_resize returns 0 on success; after any other result the editor keeps its present size.
    if (hostResize->ui_resize(hostResize->handle, width, height) == 0) editor->OnHostResize(width, height);
}

int IPlugLV2UI::HostResize(int width, int height) {
    IEditor* editor = plug->GetEditor();
    if (!editor || !editor->GetUI()) return 0;
    editor->OnHostResize(width, height);
    // A size off the editor's aspect ratio or limits: the host hears the one taken.
    if (hostResize && (editor->Width() != width || editor->Height() != height))
        hostResize->ui_resize(hostResize->handle, editor->Width(), editor->Height());
    return 0;
}

bool IPlugLV2UI::ParamOfPort(uint32_t port, int& paramIdx) const {
    // The lower bound is tested first so that the unsigned subtraction cannot wrap. With
    // firstParam 5 and three parameters, ports 5 to 7 give indices 0 to 2, and port 8 is refused.
    if (port < ports.firstParam || port - ports.firstParam >= static_cast<uint32_t>(plug->NParams())) return false;
    paramIdx = static_cast<int>(port - ports.firstParam);
    return true;
}

void IPlugLV2UI::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (!buffer) return;
    int paramIdx = 0;
    if (format == 0 && size == sizeof(float) && ParamOfPort(port, paramIdx)) {
        // The values are compared as floats because the port carries no more precision: a
        // parameter holding the double 0.1 matches an incoming 0.1f, though the two differ as
        // doubles.
        const float value = *static_cast<const float*>(buffer);
        IParam* param = plug->GetParam(paramIdx);
        // The host's echo of a value this editor wrote changes nothing.
        if (!std::isfinite(value) || static_cast<float>(param->Value()) == value) return;
        param->Set(value);
        plug->SendParameterValueFromDelegate(paramIdx, param->GetNormalized(), false);
    } else if (port == ports.notify && format != 0 && format == eventTransfer && size >= sizeof(LV2_Atom)) {
        // The size is known to cover the atom header, so the subtraction below cannot wrap. The
        // body must fit in what follows: 24 bytes received leave at most 16 after the 8-byte
        // header.
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        if (atom->type == messageType && messageType != 0 && atom->size <= size - sizeof(LV2_Atom))
            plug->OnMessageFromProcessor(atom + 1, atom->size);
    }
}

int IPlugLV2UI::Idle() {
    IEditor* editor = plug->GetEditor();
    // Nonzero tells the host that the UI has closed.
    if (!editor || !editor->GetUI()) return 1;
    plug->OnIdle();
    editor->Pump();
    DeliverChangesToHost();
    if (idleHook) idleHook(*this);
    return 0;
}

void IPlugLV2UI::DeliverChangesToHost() {
    // Empties the queue in order, so a gesture's begin, values and end reach the host in the
    // sequence they were queued.
    for (ParamChangeToHost change; plug->PopParamChangeToHost(change);) {
        const IParam* param = plug->GetParam(change.paramIdx);
        if (!param) continue;
        const uint32_t port = ports.firstParam + static_cast<uint32_t>(change.paramIdx);
        switch (change.kind) {
            case ParamChangeToHost::kBeginGesture:
                if (hostTouch) hostTouch->touch(hostTouch->handle, port, true);
                break;
            case ParamChangeToHost::kEndGesture:
                if (hostTouch) hostTouch->touch(hostTouch->handle, port, false);
                break;
            case ParamChangeToHost::kValue:
                // Queued values are normalized, but the port takes the parameter's own units: on a
                // linear range from -60 to 0, 0.5 is written as -30.
                WriteControl(port, static_cast<float>(param->Constrain(param->FromNormalized(change.value))));
                break;
        }
    }
}

void IPlugLV2UI::WriteControl(uint32_t port, float value) {
    // Format 0 marks the buffer as a plain float.
    if (write) write(controller, port, sizeof value, 0, &value);
}

void IPlugLV2UI::Cleanup(LV2UI_Handle handle) {
    GuardHostCall([&] { delete static_cast<IPlugLV2UI*>(handle); });
}

void IPlugLV2UI::PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    GuardHostCall([&] { static_cast<IPlugLV2UI*>(handle)->PortEvent(port, size, format, buffer); });
}

namespace {

const LV2UI_Idle_Interface kIdle = {
    [](LV2UI_Handle handle) { return GuardHostCall(1, [&] { return static_cast<IPlugLV2UI*>(handle)->Idle(); }); }};

// The leading null is the struct's own handle field, which goes unused here: the host passes the
// UI handle as the first argument instead.
const LV2UI_Resize kResize = {nullptr, [](LV2UI_Feature_Handle handle, int width, int height) {
                                  return GuardHostCall(
                                      1, [&] { return static_cast<IPlugLV2UI*>(handle)->HostResize(width, height); });
                              }};

}  // namespace

const void* IPlugLV2UI::ExtensionData(const char* uri) {
    if (!uri) return nullptr;
    if (!std::strcmp(uri, LV2_UI__idleInterface)) return &kIdle;
    if (!std::strcmp(uri, LV2_UI__resize)) return &kResize;
    return nullptr;
}

}  // namespace iplug
