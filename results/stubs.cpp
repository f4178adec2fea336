// PLACEHOLDER so that the tree links; replaced by the plot, the report and the table.
#include "results/plot.h"
#include "results/report.h"
#include "results/table.h"

namespace quibrex {
int32_t ClampPixel(long double) { return 0; }
void DrawPlot() {}
void PaintBox1Paint() {}
void RepaintPlotArea() {}
void ResumeRepaints() {}
void ReportPeak() {}
void BplotClick() {}
void SaveTable() {}
void Button1Click() {}
}  // namespace quibrex
