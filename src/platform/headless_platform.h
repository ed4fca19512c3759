// The headless platform: the same services over memory, for tests. Input comes
// from a script of steps (events, clock ticks, checks) that is consumed only
// when the editor waits, so a test sees the editor exactly as a user would
// between two keys. The clock moves only when the script advances it. When the
// script is used up and the editor waits again, ScriptEnded is thrown so that
// the run unwinds.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tdx {

struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("headless script used up") {}
};

// The editor looked at its input this many times without taking an event or
// waiting for the script: it spins and would ignore every key.
struct InputStalled : std::runtime_error {
    InputStalled() : std::runtime_error("the editor spins without taking its input") {}
};

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform();

    // ---- configuration -------------------------------------------------------
    void set_adapter(AdapterClass a) { adapter_ = a; }
    void set_keyboard(KeyboardAbilities k) { keyboard_ = k; }
    void set_mouse_present(bool present) { mouse_present_ = present; }
    void set_program_path(std::string path) { program_path_ = std::move(path); }
    void set_environment(std::vector<std::string> env) { environment_ = std::move(env); }
    void set_code_page(int cp) { code_page_ = cp; }

    // ---- script --------------------------------------------------------------
    // Each call appends one step. Events of one step arrive together (so that
    // the editor finds them all waiting); separate steps arrive one at a time.
    void key(KeyEvent k, std::uint8_t modifiers = 0);
    void keys_together(const std::vector<KeyEvent>& ks);
    void event(InputEvent e);
    void events_together(std::vector<InputEvent> es);
    // Types each byte of `text` as a character key (CR as Enter).
    void type(const std::string& text);
    // Alt pressed and released alone.
    void alt_tap();
    // Alt held for a key: Alt down, the key, Alt up.
    void alt_key(KeyEvent k);
    void paste(std::string text);
    void mouse_at(int x, int y, bool left_down);
    // Lets the clock run `n` ticks: one tick per wait of the editor, or up to
    // the tick a wait until a tick names. The clock also moves one tick
    // whenever the editor waits with input already queued.
    void advance(int n);
    // Runs `fn` when the editor next waits (after all earlier steps were used).
    void check(std::function<void()> fn);
    // Runs `fn` at that point too, as a step of the script rather than a check
    // (a test letting real time pass for a child process): one left over when
    // the editor ends is no unrun check.
    void act(std::function<void()> fn);
    bool script_done() const { return script_pos_ >= script_.size(); }
    // Looks at the input (of any service) allowed between two events taken or
    // two script steps before InputStalled is thrown.
    void set_stall_limit(std::uint64_t looks) { stall_limit_ = looks; }
    // The printer that captures every byte (the default), or the host's real
    // destinations (a test's FIFO, pseudo-terminal or stand-in spooler).
    CapturePrinterPort& capture_printer() { return capture_printer_; }
    void use_host_printer(bool on) { host_printer_on_ = on; }
    // Checks of the script that have not run (the editor ended before them).
    std::size_t checks_left() const;

    // ---- inspection ----------------------------------------------------------
    // One UTF-8 string per screen row (code page glyphs).
    std::vector<std::string> screen_rows() const;
    std::string screen_row(int row) const;
    // The attribute bytes of a row as two hex digits each, separated by nothing.
    std::string attr_row(int row) const;
    int beeps() const { return beeps_; }
    int presents() const { return presents_; }
    std::string teletype_output() const { return teletype_; }

    // ---- Platform ------------------------------------------------------------
    AdapterClass adapter_class() const override { return adapter_; }
    void teletype(const std::string& text) override { teletype_ += text; }
    void present() override {
        ++presents_;
        if (on_present) on_present();
    }
    // Run at each present, to look at the screen as the user would then see it.
    std::function<void()> on_present;
    std::uint32_t ticks() override { return clock_; }
    void wait_event_or_tick() override;
    void wait_event_until_tick(std::uint32_t tick) override;
    void sound_beep() override { ++beeps_; }
    KeyboardAbilities keyboard_abilities() const override { return keyboard_; }
    bool mouse_present() const override { return mouse_present_; }
    FileServices& files() override { return files_; }
    PrinterPort& printer() override {
        if (host_printer_on_) return host_printer_;
        return capture_printer_;
    }
    std::string program_path() override { return program_path_; }
    std::vector<std::string> environment() override { return environment_; }
    int code_page() override { return code_page_; }

protected:
    void pump_input() override;
    void wait_for_input() override;

private:
    struct Step {
        std::vector<InputEvent> events;
        int ticks = 0;
        std::function<void()> check;
        bool counted = true;  // a check, not an act
    };
    // Takes the next script step: queues its events, moves the clock up to
    // `max_ticks` ticks (at least one), or runs its check. Throws ScriptEnded
    // when nothing is left.
    void take_step(std::uint32_t max_ticks = 1);

    std::vector<Step> script_;
    std::size_t script_pos_ = 0;
    std::uint64_t stall_limit_ = 2'000'000;
    std::uint64_t looks_ = 0;
    std::uint64_t taken_at_last_look_ = 0;
    std::uint32_t clock_ = 0;
    AdapterClass adapter_ = AdapterClass::Vga;
    KeyboardAbilities keyboard_{};
    bool mouse_present_ = true;
    std::string program_path_;
    std::vector<std::string> environment_;
    int code_page_ = 437;
    FileServices files_;
    CapturePrinterPort capture_printer_;
    HostPrinterPort host_printer_;
    bool host_printer_on_ = false;
    int beeps_ = 0;
    int presents_ = 0;
    std::string teletype_;
};

}  // namespace tdx
