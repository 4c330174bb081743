/*
 * Defines the events that pass between host and plug-in, and the two lists that carry them. Each
 * event struct begins with the common header, so a list can hand out header pointers and the
 * reader casts to the full struct once the header's space and type have been checked. The asserts
 * at the end fix each size and offset, padding included, so a reordered or resized field fails to
 * compile.
 */
#pragma once
#include "framework/clap/abi.h"

extern "C" {

/* Type numbers have meaning only within a space; compare this before reading a type from the list
   below. */
static const uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

/* These values cross the binary boundary, so they must not be renumbered or reused. */
enum {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

/* Has to stay the first member of each event, at offset 0, or the cast from a header pointer would
   read the wrong bytes. The size covers the whole event, not just these 16 bytes, so a reader can
   copy an event whose type it does not know. */
typedef struct clap_event_header {
    uint32_t size;
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

/* The key ends at byte 26 and the double needs 8-byte alignment, so velocity starts at 32 after
   six bytes of padding. */
typedef struct clap_event_note {
    clap_event_header_t header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
} clap_event_note_t;

/* The id ends at byte 20, so four padding bytes precede the cookie at 24; six more separate the
   key from the value at 48. */
typedef struct clap_event_param_value {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;

/* Matches the value event offset for offset, with an amount where the other has a value. Only the
   header's type tells the two apart, so it must be tested before the cast. */
typedef struct clap_event_param_mod {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
} clap_event_param_mod_t;

/* Begin and end share this struct, since the type in the header says which one it is. With nothing
   wider than four bytes it stays at 20 bytes, aligned to 4. */
typedef struct clap_event_param_gesture {
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;

/* Single bits to be tested with a mask: tempo is 1 and playing is 16, so a playing transport with
   a valid tempo has at least 17 set. */
enum {
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
};

typedef struct clap_event_transport {
    clap_event_header_t header;
    /* Holds the transport bits above; it is separate from the flags inside the header, which sit
       at offset 12. */
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;

/* The fields end at byte 21, and the header's 4-byte alignment rounds the size up to 24. */
typedef struct clap_event_midi {
    clap_event_header_t header;
    uint16_t port_index;
    uint8_t data[3];
} clap_event_midi_t;

/* The callbacks receive the list itself, through which its owner gets back to ctx. Valid indices
   run from 0 to size - 1. */
typedef struct clap_input_events {
    void* ctx;
    uint32_t (*size)(const struct clap_input_events* list);
    const clap_event_header_t* (*get)(const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

typedef struct clap_output_events {
    void* ctx;
    /* Can refuse an event, so the result has to be looked at before the event is counted as
       delivered. */
    bool (*try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;
}

CLAP_ASSERT_LAYOUT(clap_event_header_t, 16, 4);
CLAP_ASSERT_FIELD(clap_event_header_t, time, 4);
CLAP_ASSERT_FIELD(clap_event_header_t, space_id, 8);
CLAP_ASSERT_FIELD(clap_event_header_t, type, 10);
CLAP_ASSERT_FIELD(clap_event_header_t, flags, 12);

CLAP_ASSERT_LAYOUT(clap_event_note_t, 40, 8);
CLAP_ASSERT_FIELD(clap_event_note_t, note_id, 16);
CLAP_ASSERT_FIELD(clap_event_note_t, port_index, 20);
CLAP_ASSERT_FIELD(clap_event_note_t, channel, 22);
CLAP_ASSERT_FIELD(clap_event_note_t, key, 24);
CLAP_ASSERT_FIELD(clap_event_note_t, velocity, 32);

CLAP_ASSERT_LAYOUT(clap_event_param_value_t, 56, 8);
CLAP_ASSERT_FIELD(clap_event_param_value_t, param_id, 16);
CLAP_ASSERT_FIELD(clap_event_param_value_t, cookie, 24);
CLAP_ASSERT_FIELD(clap_event_param_value_t, note_id, 32);
CLAP_ASSERT_FIELD(clap_event_param_value_t, port_index, 36);
CLAP_ASSERT_FIELD(clap_event_param_value_t, channel, 38);
CLAP_ASSERT_FIELD(clap_event_param_value_t, key, 40);
CLAP_ASSERT_FIELD(clap_event_param_value_t, value, 48);

CLAP_ASSERT_LAYOUT(clap_event_param_mod_t, 56, 8);
CLAP_ASSERT_FIELD(clap_event_param_mod_t, param_id, 16);
CLAP_ASSERT_FIELD(clap_event_param_mod_t, cookie, 24);
CLAP_ASSERT_FIELD(clap_event_param_mod_t, note_id, 32);
CLAP_ASSERT_FIELD(clap_event_param_mod_t, port_index, 36);
CLAP_ASSERT_FIELD(clap_event_param_mod_t, channel, 38);
CLAP_ASSERT_FIELD(clap_event_param_mod_t, key, 40);
CLAP_ASSERT_FIELD(clap_event_param_mod_t, amount, 48);

CLAP_ASSERT_LAYOUT(clap_event_param_gesture_t, 20, 4);
CLAP_ASSERT_FIELD(clap_event_param_gesture_t, param_id, 16);

CLAP_ASSERT_LAYOUT(clap_event_transport_t, 104, 8);
CLAP_ASSERT_FIELD(clap_event_transport_t, flags, 16);
CLAP_ASSERT_FIELD(clap_event_transport_t, song_pos_beats, 24);
CLAP_ASSERT_FIELD(clap_event_transport_t, song_pos_seconds, 32);
CLAP_ASSERT_FIELD(clap_event_transport_t, tempo, 40);
CLAP_ASSERT_FIELD(clap_event_transport_t, tempo_inc, 48);
CLAP_ASSERT_FIELD(clap_event_transport_t, loop_start_beats, 56);
CLAP_ASSERT_FIELD(clap_event_transport_t, loop_end_beats, 64);
CLAP_ASSERT_FIELD(clap_event_transport_t, loop_start_seconds, 72);
CLAP_ASSERT_FIELD(clap_event_transport_t, loop_end_seconds, 80);
CLAP_ASSERT_FIELD(clap_event_transport_t, bar_start, 88);
CLAP_ASSERT_FIELD(clap_event_transport_t, bar_number, 96);
CLAP_ASSERT_FIELD(clap_event_transport_t, tsig_num, 100);
CLAP_ASSERT_FIELD(clap_event_transport_t, tsig_denom, 102);

CLAP_ASSERT_LAYOUT(clap_event_midi_t, 24, 4);
CLAP_ASSERT_FIELD(clap_event_midi_t, port_index, 16);
CLAP_ASSERT_FIELD(clap_event_midi_t, data, 18);

CLAP_ASSERT_LAYOUT(clap_input_events_t, 24, 8);
CLAP_ASSERT_FIELD(clap_input_events_t, size, 8);
CLAP_ASSERT_FIELD(clap_input_events_t, get, 16);
CLAP_ASSERT_LAYOUT(clap_output_events_t, 16, 8);
CLAP_ASSERT_FIELD(clap_output_events_t, try_push, 8);
