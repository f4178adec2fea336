// The platform layer: the only way the core reaches the window system.
//
// The program installs a Qt implementation at start-up; tests install a HeadlessPlatform
// and read back what a command logged, drew, wrote and reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quibrex {

// Edit boxes. The first seventeen are the main window's, in the order ReadParameters reads
// them; the last five belong to the design dialog.
enum class Edit {
  Ec1,
  El1,
  Er1,
  Ec2,
  El2,
  Er2,
  Ek12,
  Evc1,
  Ert,
  Etmin,
  Etmax,
  Eymin,
  Eymax,
  Epts,
  Etol1,
  Etol2,
  Etentativas,
  DesignEk,
  DesignEl,
  DesignEc1,
  DesignEl2,
  DesignEc2,
};
inline constexpr int kEditCount = 22;
inline constexpr int kMainEditCount = 17;

enum class GapField;    // app/gap_fields.h
enum class DriveField;  // app/drive_fields.h

enum class Button { Bplot, Bdesign, Button1, Boptimize, Bstop, Bapply };

enum class PenStyle { Solid, Dotted };

// The ellipsis "…" as one character in an error box's text, which Latin-1 lacks: byte 0x85,
// its code in Windows-1252, a C1 control in Latin-1 that a message never holds otherwise.
inline constexpr char kEllipsis = '\x85';

// The ohm sign "Ω" as one character in a message, which Latin-1 lacks either: byte 0x81, a C1
// control that Windows-1252 leaves unused and a message never holds otherwise.
inline constexpr char kOhmMark = '\x81';

// Colours as the window system's 32-bit value: red in the low byte, then green, then blue.
constexpr uint32_t Rgb(unsigned red, unsigned green, unsigned blue) {
  return red | (green << 8) | (blue << 16);
}

// The plot area's drawing surface, with the canvas operations of a classic paint box.
// Coordinates are pixels from the top-left corner.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetPenColor(uint32_t color) = 0;
  virtual void SetPenWidth(int width) = 0;
  virtual void SetPenStyle(PenStyle style) = 0;
  virtual void SetBrushColor(uint32_t color) = 0;
  virtual void SetFontColor(uint32_t color) = 0;
  // Filled with the brush and outlined with the pen; (x2, y2) lies just outside.
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // Line from the pen position to (x, y), which is not drawn itself; the pen moves there.
  virtual void LineTo(int x, int y) = 0;
  // Arc of the ellipse bounded by (x1, y1)-(x2, y2), counter-clockwise from the ray towards
  // (x3, y3) to the ray towards (x4, y4); equal rays give the whole ellipse.
  virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
  // Latin-1 text with its top-left corner at (x, y), in the font colour, on no background.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  virtual int TextWidth(std::string_view text) const = 0;
  virtual int TextHeight(std::string_view text) const = 0;
  // Limits everything drawn from now on to the pixels x1 <= x < x2, y1 <= y < y2, until
  // ClearClip; a later SetClip replaces the rectangle. A fresh canvas draws everywhere.
  virtual void SetClip(int x1, int y1, int x2, int y2) = 0;
  virtual void ClearClip() = 0;
};

// A text file written in the current directory, which replaces an earlier file of its name
// only once it is complete: until a successful Close the earlier file stays as it was. Each
// call but Discard returns 0 or the system's error code for the failure (2 file not found,
// 3 invalid filename, 4 too many open files, 5 access denied, others as they come).
class TextFile {
 public:
  virtual ~TextFile() = default;
  virtual int Rewrite(const std::string& name) = 0;  // create or replace, open for writing
  // A writer may hold the bytes back and write them together later: the failure of that write
  // is then reported by the call that makes it (a later Write, Flush or Close).
  virtual int Write(std::string_view bytes) = 0;
  // Writes what Write has held back.
  virtual int Flush() { return 0; }
  // Finishes the file, which then takes the place of the earlier one; after a failure the
  // earlier file stays and nothing of the new one is left.
  virtual int Close() = 0;
  // Drops an unfinished file: closes it, leaves nothing of it and the earlier file as it was.
  virtual void Discard() = 0;
  // What the last Close could not keep of the earlier file, as a sentence for the log (its
  // owner, when the system did not allow it); empty when it kept everything.
  virtual std::string Note() const { return {}; }
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::string EditText(Edit edit) const = 0;
  virtual void SetEditText(Edit edit, const std::string& text) = 0;
  // The element list of the optimiser, items 0..6.
  virtual bool ListSelected(int index) const = 0;
  virtual std::string ListItem(int index) const = 0;
  // The criterion group: index of the selected item, -1 when none is.
  virtual int RadioIndex() const = 0;
  // The design dialog's "Update" box.
  virtual bool UpdateChecked() const = 0;
  virtual void SetButtonEnabled(Button button, bool enabled) = 0;

  virtual Canvas& PlotCanvas() = 0;
  // Appends a Latin-1 line to the message log and scrolls it into view; a CR LF pair inside
  // the text starts a new line.
  virtual void AppendLog(const std::string& line) = 0;

  // Lets the window system handle every pending event once, then returns.
  virtual void ProcessPendingEvents() = 0;
  // Asks for a repaint of the plot area later, from the event loop.
  virtual void RequestRepaint() = 0;
  // Shows the design dialog without making it modal, or brings it to the front.
  virtual void ShowDesignDialog() = 0;
  virtual void HideDesignDialog() = 0;
  // The error box: titled "Quibrex", with an error icon, reading message: Latin-1, where the
  // byte kEllipsis stands for the ellipsis and kOhmMark for the ohm sign.
  virtual void ReportError(const std::string& message) = 0;

  virtual TextFile& TableFile() = 0;

  // Milliseconds on a clock that never goes back, from an arbitrary origin: how long the
  // optimiser has gone without handling events. The steady clock unless a platform has its own.
  virtual int64_t MonotonicMs();
  // A search is running: its trials and acceptances so far, for the window's title.
  virtual void ShowSearchProgress(int64_t tries, int64_t accepted);
  // Just before each ShowSearchProgress: VC2 at the peak of the best design so far, for a
  // progress display that shows it (the window's title does not).
  virtual void ShowSearchBest(long double vc2);
  // The search has ended: the title is the window's own again.
  virtual void EndSearchProgress();
  // A fit is running: its iterations so far and the RMS residual of its best values, for the
  // window's title. EndSearchProgress ends it as it ends a search.
  virtual void ShowFitProgress(int64_t iterations, long double rms);
  // The error box for a text of field edit that the field rules refused; the window then gives
  // that field the focus with its whole text selected. By default the plain error box.
  virtual void ReportFieldError(const std::string& message, Edit edit);

  // The text of a spark-gap setting as its field holds it (Latin-1); by default the setting's
  // default text, for a platform without those fields.
  virtual std::string GapText(GapField field) const;
  // Writes a spark-gap setting's field; by default nothing, for a platform without those fields.
  virtual void SetGapText(GapField field, const std::string& text);
  // The same for a setting of the driven coil.
  virtual std::string DriveText(DriveField field) const;
  virtual void SetDriveText(DriveField field, const std::string& text);
};

// The platform in use on this thread. SetPlatform is called once by start-up, by each test
// fixture, and by each thread that computes a sweep's rows, for a platform of its own.
Platform& ThePlatform();
void SetPlatform(Platform* platform);

}  // namespace quibrex
