// All the number texts at once: the field rules, the entry conversions and the formatting.
// Kept for files that still include the one header the number texts used to share; new code
// includes the header of the concept it uses.
#pragma once

#include "app/field_rules.h"
#include "app/number_format.h"
#include "app/number_parse.h"
