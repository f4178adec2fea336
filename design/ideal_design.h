// The ideal lossless design for a mode k:l.
#pragma once

namespace quibrex {

// "Design": shows the design dialog without making it modal, or brings it to the front.
void BdesignClick();

// The dialog's "Apply": logs the lossless design for the mode and, with "Update" ticked,
// writes it into the main window's fields, asks for a repaint and hides the dialog.
void BapplyClick();

}  // namespace quibrex
