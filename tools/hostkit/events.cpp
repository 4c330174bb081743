/*
 * Stores CLAP events of varying size back to back in arrays of 8-byte units, with a second array
 * giving the unit where each one starts. The input list grows as a test adds events and is then
 * read by the plug-in through C callbacks. The output list works the other way: the plug-in pushes
 * events into fixed storage and the test reads them back. In both, ctx leads the callbacks back to
 * the object, so it must stay alive and in place while its list is in use.
 */
#include "hostkit/events.h"

#include <cstring>

namespace hostkit {

namespace {

// Rounds up to whole units: 16 bytes give 2, 17 bytes give 3.
size_t Units(size_t bytes) {
    return (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t);
}

}  // namespace

clap_event_header_t Header(uint32_t size, uint32_t time, uint16_t space, uint16_t type) {
    clap_event_header_t h{};
    h.size = size;
    h.time = time;
    h.space_id = space;
    h.type = type;
    h.flags = 0;
    return h;
}

InputEvents::InputEvents() {
    list.ctx = this;
    list.size = [](const clap_input_events_t* l) { return static_cast<const InputEvents*>(l->ctx)->size(); };
    list.get = [](const clap_input_events_t* l, uint32_t i) { return static_cast<const InputEvents*>(l->ctx)->Get(i); };
}

// Offsets are kept instead of pointers because resize may move the storage. The returned address
// therefore holds only until the next Append. New units are zeroed, which supplies the padding for
// Raw.
void* InputEvents::Append(uint32_t size) {
    const size_t at = storage.size();
    storage.resize(at + Units(size), 0);
    offsets.push_back(at);
    return storage.data() + at;
}

InputEvents& InputEvents::ParamValue(clap_id id, double value, uint32_t time, uint16_t space) {
    clap_event_param_value_t e{};
    e.header = Header(sizeof e, time, space, CLAP_EVENT_PARAM_VALUE);
    e.param_id = id;
    e.cookie = nullptr;
    // In CLAP, -1 is the wildcard, so the value addresses the parameter as a whole and no single
    // note, port, channel or key.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    std::memcpy(Append(sizeof e), &e, sizeof e);
    return *this;
}

InputEvents& InputEvents::GestureBegin(clap_id id, uint32_t time) {
    clap_event_param_gesture_t e{};
    e.header = Header(sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    e.param_id = id;
    std::memcpy(Append(sizeof e), &e, sizeof e);
    return *this;
}

InputEvents& InputEvents::GestureEnd(clap_id id, uint32_t time) {
    clap_event_param_gesture_t e{};
    e.header = Header(sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_END);
    e.param_id = id;
    std::memcpy(Append(sizeof e), &e, sizeof e);
    return *this;
}

InputEvents& InputEvents::Raw(uint16_t type, uint32_t time, uint16_t space, uint32_t size) {
    // Raised before the header is built, so the size it states matches the space reserved and the
    // copy below fits.
    if (size < sizeof(clap_event_header_t)) size = sizeof(clap_event_header_t);
    const clap_event_header_t h = Header(size, time, space, type);
    std::memcpy(Append(size), &h, sizeof h);
    return *this;
}

void InputEvents::Clear() {
    storage.clear();
    offsets.clear();
}

// The pointer is good until the next event is added or the list is cleared.
const clap_event_header_t* InputEvents::Get(uint32_t index) const {
    if (index >= offsets.size()) return nullptr;
    return reinterpret_cast<const clap_event_header_t*>(storage.data() + offsets[index]);
}

// Both vectors get their full length here, so used and count, not the vector sizes, tell what is
// filled. The default 64 KiB makes 8192 units.
OutputEvents::OutputEvents(size_t capacityBytes, size_t maxEvents)
    : storage(Units(capacityBytes), 0), offsets(maxEvents, 0) {
    list.ctx = this;
    list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* e) {
        return static_cast<OutputEvents*>(l->ctx)->Push(e);
    };
}

bool OutputEvents::Push(const clap_event_header_t* event) {
    // A null or undersized event is turned away without being counted in refused, which counts
    // only lack of room.
    if (!event || event->size < sizeof(clap_event_header_t)) return false;
    const size_t need = Units(event->size);
    // Either limit can refuse an event. Nothing has changed by then, so a smaller event may still
    // fit later if bytes were what ran out.
    if (count >= offsets.size() || used + need > storage.size()) {
        ++refused;
        return false;
    }
    std::memcpy(storage.data() + used, event, event->size);
    offsets[count++] = used;
    used += need;
    return true;
}

const clap_event_header_t* OutputEvents::Get(uint32_t index) const {
    if (index >= count) return nullptr;
    return reinterpret_cast<const clap_event_header_t*>(storage.data() + offsets[index]);
}

void OutputEvents::Clear() {
    // The old bytes stay in storage; Get hides them by checking against count.
    used = 0;
    count = 0;
    refused = 0;
}

std::vector<clap_event_param_value_t> OutputEvents::ParamValues() const {
    std::vector<clap_event_param_value_t> out;
    for (uint32_t i = 0; i < size(); ++i) {
        const clap_event_header_t* h = Get(i);
        // Type numbers have meaning only within their space, so both are compared. The size check
        // keeps the copy below inside the stored event.
        if (h->space_id == CLAP_CORE_EVENT_SPACE_ID && h->type == CLAP_EVENT_PARAM_VALUE &&
            h->size >= sizeof(clap_event_param_value_t)) {
            clap_event_param_value_t e;
            std::memcpy(&e, h, sizeof e);
            out.push_back(e);
        }
    }
    return out;
}

}  // namespace hostkit
