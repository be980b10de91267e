// What the monitor says when a run stops: why, and the CPU's state; g, p, t and --run say it
// alike.
#pragma once

#include <string>

#include "monitor/run_driver.hpp"
#include "sim/cpu.hpp"

namespace z8dis {

// A watch's byte as watch takes it and bl lists it: "r:02 (P2)", "m:1000".
std::string watch_text(const Watch& watch, const isa::CpuModel& model);

// Why a run stopped, one line without its end.
std::string stop_message(StopReason why, Cpu& cpu, const RunRequest& request);

// The warning line, with its end, after the run that took the first interrupt under a reserved
// IPR priority (000 or 111); nothing otherwise.
void append_priority_warning(Cpu& cpu, std::string& text);

// The state as r prints it: PC, SP, RP, FLAGS, IMR, IRQ, IPR, the flags by letter, CYCLES and
// STEPS; then the working registers. Each line ends with a line end.
void append_cpu_state(Cpu& cpu, std::string& text);

}  // namespace z8dis
