// The run of g, p over a call and --run.
#include "monitor/run_driver.hpp"

#include <algorithm>
#include <string>

#include "io/serial_input.hpp"

namespace z8dis {
namespace {

// Instructions between two looks at live input: a few milliseconds of real time.
constexpr std::uint64_t LIVE_SLICE = 1u << 20;
// Live input is read while fewer bytes than this wait in the queue.
constexpr std::size_t LIVE_QUEUE = 4096;

}  // namespace

StopReason run_until_stop(Cpu& cpu, const RunRequest& request, SerialInput* live,
                          std::ostream& serial_out) {
    const std::uint64_t idle_cycles = std::uint64_t{request.idle_ms} * cpu.cycles_per_ms();
    RunOptions options;
    options.idle_cycles = idle_cycles;
    options.cycle_limit = request.cycle_limit;
    if (request.over_call) cpu.watch_call_return(options);
    if (live == nullptr) {
        options.max_steps = request.max_steps;
        return cpu.run(options);
    }
    live->begin_run();
    options.stop_flag = live->stop_flag();
    bool live_open = true;
    std::uint64_t remaining = request.max_steps;
    StopReason why = StopReason::STEPS;
    for (bool first = true;; first = false) {
        // Input is taken as the program uses it, so that a source faster than the program
        // does not pile up.
        if (live_open && cpu.serial_input_queued() < LIVE_QUEUE) {
            std::string arrived;
            live_open = live->poll(arrived);
            if (!arrived.empty()) cpu.queue_serial_input(arrived);
        }
        // Each slice is a run of its own, whose first instruction a breakpoint would not stop:
        // the arrival is judged here, its condition and count included.
        if (!first && cpu.has_breakpoint(cpu.pc()) && cpu.breakpoint_stops(cpu.pc())) {
            why = StopReason::BREAKPOINT;
            break;
        }
        options.max_steps = std::min(remaining, LIVE_SLICE);
        options.idle_cycles = live_open ? 0 : idle_cycles;
        const std::uint64_t steps_before = cpu.steps();
        why = cpu.run(options);
        if (remaining != UINT64_MAX) remaining -= cpu.steps() - steps_before;
        serial_out.flush();
        if (why != StopReason::STEPS || remaining == 0) break;
    }
    live->end_run();
    return why;
}

}  // namespace z8dis
