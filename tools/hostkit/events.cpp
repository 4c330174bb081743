#include "hostkit/events.h"

#include <cstring>

namespace hostkit {

namespace {

size_t units(size_t bytes) {
    return (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t);
}

}  // namespace

clap_event_header_t header(uint32_t size, uint32_t time, uint16_t space, uint16_t type) {
    clap_event_header_t h{};
    h.size = size;
    h.time = time;
    h.space_id = space;
    h.type = type;
    h.flags = 0;
    return h;
}

InputEvents::InputEvents() {
    list_.ctx = this;
    list_.size = [](const clap_input_events_t* l) { return static_cast<const InputEvents*>(l->ctx)->size(); };
    list_.get = [](const clap_input_events_t* l, uint32_t i) {
        return static_cast<const InputEvents*>(l->ctx)->get(i);
    };
}

void* InputEvents::append(uint32_t size) {
    const size_t at = storage_.size();
    storage_.resize(at + units(size), 0);
    offsets_.push_back(at);
    return storage_.data() + at;
}

InputEvents& InputEvents::param_value(clap_id id, double value, uint32_t time, uint16_t space) {
    clap_event_param_value_t e{};
    e.header = header(sizeof e, time, space, CLAP_EVENT_PARAM_VALUE);
    e.param_id = id;
    e.cookie = nullptr;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    std::memcpy(append(sizeof e), &e, sizeof e);
    return *this;
}

InputEvents& InputEvents::gesture_begin(clap_id id, uint32_t time) {
    clap_event_param_gesture_t e{};
    e.header = header(sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    e.param_id = id;
    std::memcpy(append(sizeof e), &e, sizeof e);
    return *this;
}

InputEvents& InputEvents::gesture_end(clap_id id, uint32_t time) {
    clap_event_param_gesture_t e{};
    e.header = header(sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_END);
    e.param_id = id;
    std::memcpy(append(sizeof e), &e, sizeof e);
    return *this;
}

InputEvents& InputEvents::raw(uint16_t type, uint32_t time, uint16_t space, uint32_t size) {
    if (size < sizeof(clap_event_header_t)) size = sizeof(clap_event_header_t);
    const clap_event_header_t h = header(size, time, space, type);
    std::memcpy(append(size), &h, sizeof h);
    return *this;
}

void InputEvents::clear() {
    storage_.clear();
    offsets_.clear();
}

const clap_event_header_t* InputEvents::get(uint32_t index) const {
    if (index >= offsets_.size()) return nullptr;
    return reinterpret_cast<const clap_event_header_t*>(storage_.data() + offsets_[index]);
}

OutputEvents::OutputEvents(size_t capacity_bytes, size_t max_events)
    : storage_(units(capacity_bytes), 0), offsets_(max_events, 0) {
    list_.ctx = this;
    list_.try_push = [](const clap_output_events_t* l, const clap_event_header_t* e) {
        return static_cast<OutputEvents*>(l->ctx)->push(e);
    };
}

bool OutputEvents::push(const clap_event_header_t* event) {
    if (!event || event->size < sizeof(clap_event_header_t)) return false;
    const size_t need = units(event->size);
    if (count_ >= offsets_.size() || used_ + need > storage_.size()) {
        ++refused_;
        return false;
    }
    std::memcpy(storage_.data() + used_, event, event->size);
    offsets_[count_++] = used_;
    used_ += need;
    return true;
}

const clap_event_header_t* OutputEvents::get(uint32_t index) const {
    if (index >= count_) return nullptr;
    return reinterpret_cast<const clap_event_header_t*>(storage_.data() + offsets_[index]);
}

void OutputEvents::clear() {
    used_ = 0;
    count_ = 0;
    refused_ = 0;
}

std::vector<clap_event_param_value_t> OutputEvents::param_values() const {
    std::vector<clap_event_param_value_t> out;
    for (uint32_t i = 0; i < size(); ++i) {
        const clap_event_header_t* h = get(i);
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
