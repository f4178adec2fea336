// The circuit's seven elements as the optimiser's element list shows them: each one's
// parameter, field, unit and caption, in list order. The search and the fit vary them through
// this table, and the list's selection is an ElementSet.
#pragma once

#include <array>
#include <string_view>

#include "app/parameters.h"
#include "app/platform.h"

namespace quibrex {

inline constexpr int kElementCount = 7;
inline constexpr int kCouplingIndex = 6;  // k12, the list's last item

enum class ElementKind { kCapacitance, kInductance, kResistance, kCoupling };

// A parameter of the parameter set as the running thread holds it: *ref is that variable.
struct ParameterRef {
  long double& (*of_thread)();
  long double& operator*() const { return of_thread(); }
};

struct Element {
  ParameterRef value;     // its parameter in the parameter set
  Edit edit;              // the main window's field that shows it
  std::string_view unit;  // its SI unit as the log writes it ("F", "H", "ohm"), "" for k12
  std::string_view item;  // its caption in the element list
  ElementKind kind;
};

inline constexpr std::array<Element, kElementCount> kElements = {{
    {{[]() -> long double& { return C1; }}, Edit::Ec1, "F", "C1", ElementKind::kCapacitance},
    {{[]() -> long double& { return L1; }}, Edit::El1, "H", "L1", ElementKind::kInductance},
    {{[]() -> long double& { return R1; }}, Edit::Er1, "ohm", "R1", ElementKind::kResistance},
    {{[]() -> long double& { return C2; }}, Edit::Ec2, "F", "C2", ElementKind::kCapacitance},
    {{[]() -> long double& { return L2; }}, Edit::El2, "H", "L2", ElementKind::kInductance},
    {{[]() -> long double& { return R2; }}, Edit::Er2, "ohm", "R2", ElementKind::kResistance},
    {{[]() -> long double& { return K12; }}, Edit::Ek12, "", "K", ElementKind::kCoupling},
}};

// Which items of the element list are selected, in list order.
using ElementSet = std::array<bool, kElementCount>;

// A value for each element, in list order.
using ElementValues = std::array<long double, kElementCount>;

// The loop an element belongs to: 1 the primary, 2 the secondary, 0 for the coupling.
constexpr int LoopOf(int element) {
  return kElements[element].kind == ElementKind::kCoupling ? 0 : element < 3 ? 1 : 2;
}

// The elements' values as the parameter set holds them, and the parameter set := values.
ElementValues CurrentElementValues();
void StoreElementValues(const ElementValues& values);

}  // namespace quibrex
