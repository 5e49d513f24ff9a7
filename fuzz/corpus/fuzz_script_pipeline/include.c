#include "inc.c";
long h = 0x1F;
void f(long n, long *r) { float x = 1.5; inc(r); if (!n && x > 1.0) r = ~h % 7 << 2; else r = -n; }
