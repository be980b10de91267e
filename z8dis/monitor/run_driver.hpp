// The run that g, p over a call and --run share: the simulated program runs until a stop
// reason, fed from live serial input while it arrives.
#pragma once

#include <cstdint>
#include <ostream>

#include "sim/cpu.hpp"

namespace z8dis {

class SerialInput;

// What a run is asked for beyond the stop reasons that always hold.
struct RunRequest {
    std::uint64_t max_steps = UINT64_MAX;
    std::uint64_t cycle_limit = UINT64_MAX;  // absolute, as RunOptions::cycle_limit
    std::uint32_t idle_ms = 0;               // 0: no idle stop
    bool over_call = false;                  // p: run the call at PC to its return
};

// Runs until a stop reason, as g and --run do. With live input the run goes in slices, between
// which what has arrived is queued as serial input and the output is flushed; Ctrl-C (the
// input's stop flag) ends it. The idle stop counts only once live input has ended.
StopReason run_until_stop(Cpu& cpu, const RunRequest& request, SerialInput* live,
                          std::ostream& serial_out);

// True for the stop reasons after which a session or a batch run counts as failed.
inline bool run_failed(StopReason why) {
    return why == StopReason::UNASSIGNED || why == StopReason::OUTPUT_LOST;
}

}  // namespace z8dis
