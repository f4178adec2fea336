// The secondary's C2: the winding's self-capacitance and the topload's, each replaceable.
#pragma once

#include "geometry/topload_capacitance.h"

namespace quibrex::geometry {

// Medhurst's shape factor H (pF per cm of diameter) of a single-layer solenoid of length l and
// diameter D, from his table of H against l/D in R. G. Medhurst, "H.F. resistance and
// self-capacitance of single-layer solenoids", Wireless Engineer 24 (Feb. 1947) 35-43 and
// (Mar. 1947) 80-92: coils standing on a ground plane, one end grounded, wound on solid
// polystyrene rods, measured to about 5 %. The table's 33 rows, l/D 0.1 to 50, are as
// M. S. Rzeszotarski quoted them from the paper on the Tesla coil mailing list (pupman.com,
// November 1997; the rows 1 to 5 also January 1997 and June 1996); H(3) = 0.61 as the
// Radiotron Designer's Handbook prints it. Between two rows H is his fit MedhurstFormulaH times
// the table's ratio to the fit, that ratio interpolated linearly in l/D: the rows exactly, and
// between them the fit's curvature (the ratio stays within 0.96 to 1.09). Outside the table the
// fit alone, which meets it within 1.6 % at l/D = 0.1 and 0.9 % at 50 and has the right limits.
long double MedhurstH(long double length_over_diameter);

// Medhurst's fit to his table, H = 0.1126 l/D + 0.08 + 0.27 sqrt(D/l) (the long-coil slope
// 0.1126 is 4 eps0 / pi in pF/cm); it runs up to 8 % below the table for l/D between 2.5 and 5.
long double MedhurstFormulaH(long double length_over_diameter);

// Medhurst's self-capacitance (F) of a solenoid of diameter D and length l (m): H D, D in cm.
long double MedhurstCapacitance(long double diameter, long double length);

// D. W. Knight's corrected formula for the self-capacitance (F) relevant to self-resonance, from
// "The self-resonance and self-capacitance of solenoid coils" (g3ynh.info, section 5, the
// empirically corrected formula):
//   C = (4 eps0 eps_x / pi) l [1 + k_c (1 + eps_i/eps_x) / 2] / cos^2(psi),
//   k_c = 0.717439 (D/l) + 0.933048 (D/l)^(3/2) + 0.106 (D/l)^2,  tan(psi) = p / (pi D),
// with p the pitch, eps_i the relative permittivity inside the winding (the form), eps_x
// outside. Knight's own text could not be consulted here; the coefficients of k_c and the
// 1 / cos^2(psi) factor with tan(psi) = p / (pi D) agree with an independent public
// implementation of the formula that cites it (by way of electronics.stackexchange.com question
// 111947), and with eps_i = 2.3 (Medhurst's polystyrene) it comes within 7 % of Medhurst's
// table. Air inside and out by default.
long double KnightCapacitance(long double diameter, long double length, long double pitch,
                              long double eps_inside = 1, long double eps_outside = 1);

// Which formula gives the winding's self-capacitance.
enum class SelfCapacitanceMethod { kMedhurst, kKnight };

// The secondary winding as the capacitance sees it: diameter, length (m) and turns.
struct Winding {
  long double diameter;
  long double length;
  long double turns;
};

// The winding's self-capacitance (F) by the chosen formula (Knight's in air, pitch l / turns).
long double SelfCapacitance(const Winding& winding, SelfCapacitanceMethod method);

// What gives the topload's capacitance: the closed forms of ClosedFormTopload today; a field
// solution of the topload in place can stand in for it, with the same description.
using ToploadModel = long double (*)(const Topload& topload);

// C2 and its two parts (F).
struct SecondaryCapacitance {
  long double self;
  long double topload;
  long double total;
};

// C2 = the winding's self-capacitance + the topload's, added as two capacitances to ground in
// parallel (their mutual shielding, which lowers the sum somewhat, is left to the field solution).
SecondaryCapacitance SecondaryC2(const Winding& winding, SelfCapacitanceMethod method,
                                 const Topload& topload, ToploadModel model = ClosedFormTopload);

}  // namespace quibrex::geometry
