#include "app/parameters.h"

#include "app/controls.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_text.h"
#include "app/platform.h"

namespace quibrex {

long double C1, L1, R1, C2, L2, R2, K12, Vc10, RFactor;
long double TMin, TMax, VMin, VMax;
int32_t Points;
long double Tol1, Tol2, Attempts;
bool ClearPlot, ListTerms, StopRequested;
long double TPeak, TStep;

namespace {

long double ReadReal(Edit edit) {
  return checked(ParseRealField(ThePlatform().EditText(edit), Info(edit).label));
}

}  // namespace

void ReadParameters() {
  C1 = ReadReal(Edit::Ec1);
  L1 = ReadReal(Edit::El1);
  R1 = ReadReal(Edit::Er1);
  C2 = ReadReal(Edit::Ec2);
  L2 = ReadReal(Edit::El2);
  R2 = ReadReal(Edit::Er2);
  K12 = ReadReal(Edit::Ek12);
  Vc10 = ReadReal(Edit::Evc1);
  RFactor = ReadReal(Edit::Ert);
  TMin = ReadReal(Edit::Etmin);
  TMax = ReadReal(Edit::Etmax);
  VMin = ReadReal(Edit::Eymin);
  VMax = ReadReal(Edit::Eymax);
  Points = ParseIntField(ThePlatform().EditText(Edit::Epts), Info(Edit::Epts).label);
  Tol1 = ReadReal(Edit::Etol1);
  Tol2 = ReadReal(Edit::Etol2);
  Attempts = ReadReal(Edit::Etentativas);
  if (Points > 10000) {
    Points = 10000;
    Log("Points reduced to " + IntText(10000));
  } else if (Points < 2) {
    Points = 2;
  }
}

}  // namespace quibrex
