#pragma once
// The sound server's client libraries (libpulse and libpulse-simple), opened the first time the app talks to
// the sound server rather than when it starts. Linked at start they brought a dozen codec libraries with them
// (sndfile, vorbis, FLAC, opus, mpg123, lame), about 1 MB of the app's memory, for a server the app only
// speaks to when it reads the sound devices, plays the alert chime or sets an app's volume.

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

namespace quorvel {

struct PulseLibrary {
    decltype(&::pa_mainloop_new) pa_mainloop_new = nullptr;
    decltype(&::pa_mainloop_free) pa_mainloop_free = nullptr;
    decltype(&::pa_mainloop_get_api) pa_mainloop_get_api = nullptr;
    decltype(&::pa_mainloop_prepare) pa_mainloop_prepare = nullptr;
    decltype(&::pa_mainloop_poll) pa_mainloop_poll = nullptr;
    decltype(&::pa_mainloop_dispatch) pa_mainloop_dispatch = nullptr;
    decltype(&::pa_context_new) pa_context_new = nullptr;
    decltype(&::pa_context_connect) pa_context_connect = nullptr;
    decltype(&::pa_context_disconnect) pa_context_disconnect = nullptr;
    decltype(&::pa_context_unref) pa_context_unref = nullptr;
    decltype(&::pa_context_get_state) pa_context_get_state = nullptr;
    decltype(&::pa_context_get_server_info) pa_context_get_server_info = nullptr;
    decltype(&::pa_context_get_sink_info_list) pa_context_get_sink_info_list = nullptr;
    decltype(&::pa_context_get_source_info_list) pa_context_get_source_info_list = nullptr;
    decltype(&::pa_context_get_sink_input_info_list) pa_context_get_sink_input_info_list = nullptr;
    decltype(&::pa_context_get_source_output_info_list) pa_context_get_source_output_info_list = nullptr;
    decltype(&::pa_context_set_sink_input_volume) pa_context_set_sink_input_volume = nullptr;
    decltype(&::pa_context_set_sink_input_mute) pa_context_set_sink_input_mute = nullptr;
    decltype(&::pa_operation_unref) pa_operation_unref = nullptr;
    decltype(&::pa_proplist_gets) pa_proplist_gets = nullptr;
    decltype(&::pa_cvolume_init) pa_cvolume_init = nullptr;
    decltype(&::pa_simple_new) pa_simple_new = nullptr;
    decltype(&::pa_simple_write) pa_simple_write = nullptr;
    decltype(&::pa_simple_drain) pa_simple_drain = nullptr;
    decltype(&::pa_simple_free) pa_simple_free = nullptr;

    // The libraries, opened once and kept; null when they or one of these functions are missing, which
    // callers treat as no sound server answering.
    static const PulseLibrary* shared();
};

} // namespace quorvel
