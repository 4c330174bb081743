/*
 * Connects the parameters, state restore, meters and editor. UnserializeState sets the parameters;
 * OnRestoreState then reads them back, so it has to run afterwards, and passes the full set to the
 * audio side and the editor. Meter snapshots wait in meterQueue, which OnIdle hands to the editor
 * refresh together with the history. For a separate editor, TakeMessageForEditor takes them out as
 * bytes and OnMessageFromProcessor queues them in the editor's instance.
 */
#include "plugin/Orvane.h"

#include <cmath>

#include "editor/EditorIdle.h"
#include "editor/EditorLayout.h"
#include "editor/EditorSizePolicy.h"
#include "plugin/EditorParameters.h"

namespace {

// The state chunk is every parameter as a little-endian double. Chunks saved before Level Match
// existed hold one value fewer and restore with it off.
constexpr int kStateBytes = kNumParams * 8;
constexpr int kStateBytesBeforeLevelMatch = kStateBytes - 8;
// The migration appends the missing value at the end, which is right only while Level Match is the
// last parameter.
static_assert(kStateBytes == 96 && kLevelMatch == kNumParams - 1);

}  // namespace

iplug::Config Orvane::MakeConfig() {
    iplug::Config config;
    config.nParams = kNumParams;
    config.channelIOStr = "1-1 2-2";
    // Counts from 0 in the string above: 0 is "1-1", 1 is "2-2".
    config.defaultIOConfig = 1;  // a bus compressor comes up stereo
    return config;
}

void Orvane::SetUp() {
    SetEditor(&editor);
    DeclareParameters(*this);
    // Needs the parameters declared first, since it copies their starting values.
    for (int i = 0; i < kNumParams; ++i) blockStart.values[i] = GetParam(i)->Value();
}

iplug::igraphics::IGraphics* Orvane::MakeEditorGraphics() {
    return orvane_editor::MakeEditorGraphics(*this);
}

void Orvane::LayoutEditor(iplug::igraphics::IGraphics* g) {
    orvane_editor::EditorModel model;
    BindEditorParameters(model);
    model.history = &meterHistory;
    model.setDeltaHeld = [this](bool held) { deltaHeld.store(held); };
    model.needleClock = [this] { return static_cast<int64_t>(std::llround(editor.Seconds() * 1e9)); };
    BindEditorPresets(model);
    orvane_editor::LayoutEditor(g, model);
}

int Orvane::UnserializeState(const iplug::IByteChunk& chunk, int startPos) {
    int end;
    // Measured from startPos: 88 bytes are eleven values, and the appended 0.0 makes the full 96.
    if (chunk.Size() - startPos == kStateBytesBeforeLevelMatch) {
        iplug::IByteChunk migrated = chunk;
        if (!migrated.PutDouble(0.0)) return -1;
        end = UnserializeParams(migrated, startPos);
    } else {
        end = UnserializeParams(chunk, startPos);
    }
    // A restore releases Delta; a chunk that fails to restore changes nothing.
    if (end >= 0) deltaHeld.store(false);
    return end;
}

void Orvane::OnRestoreState() {
    deltaHeld.store(false);
    double values[kNumParams];
    for (int i = 0; i < kNumParams; ++i) values[i] = GetParam(i)->Value();
    publishedParams.Publish(values);
    meterHistory.count = 0;
    // A separate editor does not show in GetUI(), so the flag stands for it.
    meterQueue.MarkNewGeneration(GetUI() != nullptr || messagesForEditor);
    SendCurrentParamValuesFromDelegate();
}

void Orvane::OnUIOpen() {
    SendCurrentParamValuesFromDelegate();
    meterHistory.count = 0;
    meterQueue.MarkEditorOpened();
}

void Orvane::OnUIClose() {
    // The editor may close with the button still down, and no release would follow.
    deltaHeld.store(false);
    meterQueue.MarkEditorClosed();
    meterHistory.count = 0;
}

void Orvane::OnIdle() {
    orvane_editor::IdleContext c;
    c.ui = GetUI();
    c.window = editor.Window().GetWindowHandle();
    c.queries = editor.Window().GetWindowQueries();
    c.deltaHeld = &deltaHeld;
    c.queue = &meterQueue;
    c.history = &meterHistory;
    c.active = GetParam(kActive)->Value();
    orvane_editor::RefreshEditor(c);
}

void Orvane::SetMessagesForEditor(bool wanted) {
    messagesForEditor = wanted;
    if (wanted)
        meterQueue.MarkEditorOpened();
    else
        meterQueue.MarkEditorClosed();
}

uint32_t Orvane::TakeMessageForEditor(void* data, uint32_t capacity) {
    orvane::MeterSnapshot s;
    // Pop comes last, so a buffer that is too small leaves the snapshot in the queue.
    if (!data || capacity < sizeof s || !meterQueue.Pop(s)) return 0;
    std::memcpy(data, &s, sizeof s);
    return sizeof s;
}

void Orvane::OnMessageFromProcessor(const void* data, uint32_t size) {
    orvane::MeterSnapshot s;
    if (!data || size != sizeof s) return;
    // Copied because the message bytes may not be aligned for a snapshot.
    std::memcpy(&s, data, sizeof s);
    meterQueue.PushRecord(s);
}

void Orvane::SendParameterValueFromDelegate(int paramIdx, double normalizedValue, bool fromUI) {
    (void)fromUI;
    // Without an open editor the value is dropped; OnUIOpen sends them all again.
    if (GetUI()) GetUI()->SetControlValueFromDelegate(paramIdx, normalizedValue);
}
