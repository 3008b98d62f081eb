/*
 * Loads libpulse and libpulse-simple on first use and resolves the functions the program calls
 * into one static table. shared() hands out that table, or null when a library or function is
 * missing, so a caller holding a pointer can use its members without checking each.
 */
#include "Platform/Sound/PulseLibrary.hpp"

#include "QuorvelShared/DynamicLibrary.hpp"

namespace quorvel {

namespace {

// The member's name doubles as the symbol's name: it is turned into a string for the lookup and
// also picks the slot in `loaded` to fill.
#define QUORVEL_BIND(library, name) DynamicLibrary::resolve(library, #name, loaded.name)

const PulseLibrary* open()
{
    void* pulse = DynamicLibrary::open("libpulse.so.0");
    void* simple = pulse ? DynamicLibrary::open("libpulse-simple.so.0") : nullptr;
    if (!simple)
        return nullptr;
    static PulseLibrary loaded;
    // The chain stops at the first missing symbol, and a partly filled table is not handed out.
    const bool complete =
        QUORVEL_BIND(pulse, pa_mainloop_new) && QUORVEL_BIND(pulse, pa_mainloop_free) &&
        QUORVEL_BIND(pulse, pa_mainloop_get_api) && QUORVEL_BIND(pulse, pa_mainloop_prepare) &&
        QUORVEL_BIND(pulse, pa_mainloop_poll) && QUORVEL_BIND(pulse, pa_mainloop_dispatch) &&
        QUORVEL_BIND(pulse, pa_context_new) && QUORVEL_BIND(pulse, pa_context_connect) &&
        QUORVEL_BIND(pulse, pa_context_disconnect) && QUORVEL_BIND(pulse, pa_context_unref) &&
        QUORVEL_BIND(pulse, pa_context_get_state) && QUORVEL_BIND(pulse, pa_context_get_server_info) &&
        QUORVEL_BIND(pulse, pa_context_get_sink_info_list) && QUORVEL_BIND(pulse, pa_context_get_source_info_list) &&
        QUORVEL_BIND(pulse, pa_context_get_sink_input_info_list) &&
        QUORVEL_BIND(pulse, pa_context_get_source_output_info_list) &&
        QUORVEL_BIND(pulse, pa_context_set_sink_input_volume) &&
        QUORVEL_BIND(pulse, pa_context_set_sink_input_mute) && QUORVEL_BIND(pulse, pa_operation_unref) &&
        QUORVEL_BIND(pulse, pa_proplist_gets) && QUORVEL_BIND(pulse, pa_cvolume_init) &&
        QUORVEL_BIND(simple, pa_simple_new) && QUORVEL_BIND(simple, pa_simple_write) &&
        QUORVEL_BIND(simple, pa_simple_drain) && QUORVEL_BIND(simple, pa_simple_free);
    return complete ? &loaded : nullptr;
}

#undef QUORVEL_BIND

} // namespace

const PulseLibrary* PulseLibrary::shared()
{
    // The static's initialisation runs open() once, even if several threads arrive together. A
    // null result is kept too, so a failed load is not tried again.
    static const PulseLibrary* library = open();
    return library;
}

} // namespace quorvel
