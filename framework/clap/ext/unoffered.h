#pragma once
// Ids of extensions this plug-in deliberately does not offer (it takes no notes and keeps one state
// layout for every purpose); hosts asking for them must get null.
static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";
static const char CLAP_EXT_STATE_CONTEXT[] = "clap.state-context/2";
