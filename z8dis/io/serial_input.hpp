// Serial input that arrives while a simulated program runs: the keys typed at a terminal, or
// standard input as it arrives; and Ctrl-C, which stops the run.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <istream>
#include <string>

namespace z8dis {

class SerialInput {
public:
    virtual ~SerialInput() = default;
    // Around each run: a terminal goes into raw mode for it and back, Ctrl-C is caught.
    virtual void begin_run() {}
    virtual void end_run() {}
    // Appends some of what has arrived, without waiting; false once nothing more will come.
    virtual bool poll(std::string& bytes) = 0;
    // Raised by Ctrl-C while a run is on; nullptr when nothing can stop a run from outside.
    virtual const std::atomic<bool>* stop_flag() const { return nullptr; }
};

// A file descriptor, read without blocking. At a terminal each key counts as it is typed, not
// echoed, Enter as CR; Ctrl-C raises the stop flag instead of ending the process.
class DescriptorSerialInput : public SerialInput {
public:
    explicit DescriptorSerialInput(int fd);
    ~DescriptorSerialInput() override;
    DescriptorSerialInput(const DescriptorSerialInput&) = delete;
    DescriptorSerialInput& operator=(const DescriptorSerialInput&) = delete;

    bool is_terminal() const { return terminal_; }
    void begin_run() override;
    void end_run() override;
    bool poll(std::string& bytes) override;
    const std::atomic<bool>* stop_flag() const override;

private:
    int fd_;
    bool terminal_;
    bool ended_ = false;
    bool running_ = false;
    termios saved_{};
    struct sigaction previous_sigint_ {};
};

// All of a stream at the first poll: a file or a test's text.
class StreamSerialInput : public SerialInput {
public:
    explicit StreamSerialInput(std::istream& in) : in_(in) {}
    bool poll(std::string& bytes) override;

private:
    std::istream& in_;
};

}  // namespace z8dis
