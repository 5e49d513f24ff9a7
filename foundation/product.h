#pragma once
// The program's identification: product code and build id, the instance id
// made of both ("KWP-BR-RK2-B930-1807030927"), and the application title.
// The shell shows them; the transmission writes the instance id into every
// container and carrier it builds.
#include <cstddef>

inline constexpr char PRODUCT_CODE[] = "KWP-BR-RK2";
inline constexpr char BUILD_ID[] = "B930-1807030927";
// The application title of the document template, also the caption of the
// program's own messages.
inline constexpr char APP_TITLE[] = "QUOLL® K";
// "%s-%s" of product code and build id and its terminator.
inline constexpr std::size_t INSTANCE_ID_SIZE = 64;

// The instance id "%s-%s" of PRODUCT_CODE and BUILD_ID, cut to capacity - 1.
void FormatInstanceId(char* destination, std::size_t capacity);
