// Marks what the shared vwks library exports; everything else in it stays
// hidden.
#pragma once

#define VWKS_API __attribute__((visibility("default")))
