// View Layout and Print To Display (being written).
#include "print/print.h"
#include "startup/main_loop.h"
#include "ui/message_box.h"
namespace tdx {
Next view_layout_command(Editor& ed) { message_box(ed, "This command is not available yet."); return Next::RefreshAndLoop; }
Next print_to_display_command(Editor& ed) { message_box(ed, "This command is not available yet."); return Next::RefreshAndLoop; }
}
