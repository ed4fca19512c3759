// The editor: one object that aggregates every subsystem's state and the
// platform it runs on. It is passed explicitly; there are no global variables,
// so every test builds a fresh editor.
#pragma once

#include "config/config_state.h"
#include "config/settings.h"
#include "files/file_state.h"
#include "help/help_state.h"
#include "platform/platform.h"
#include "print/print_state.h"
#include "screen/screen_output.h"
#include "screen/window.h"
#include "search/search_state.h"
#include "editor/loop.h"
#include "startup/startup_state.h"
#include "text/editing.h"
#include "text/selection.h"
#include "editor/text_arena.h"
#include "ui/ui_state.h"

namespace tdx {

struct Editor {
    explicit Editor(Platform& p) : platform(p) {}
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    Platform& platform;
    StartupState startup;
    LoopState loop;
    Settings settings;
    ConfigState config;
    TextStore text;
    EditState edit;
    SelectionState selection;
    ScreenState screen;
    WindowState window;
    StatusState status;
    MenuState menu;
    DialogState dialog;
    FileState files;
    SearchState search;
    HelpState help;
    PrintState print;

    Document& doc() { return text.doc(); }
    const Document& doc() const { return text.doc(); }
};

}  // namespace tdx
