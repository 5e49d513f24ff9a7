/*
 * Joins product code and build id; a null or zero-size destination stays untouched.
 */
#include "foundation/product.h"

#include <cstdio>

void FormatInstanceId(char* destination, std::size_t capacity) {
  if (destination == nullptr || capacity == 0) return;
  std::snprintf(destination, capacity, "%s-%s", PRODUCT_CODE, BUILD_ID);
}
