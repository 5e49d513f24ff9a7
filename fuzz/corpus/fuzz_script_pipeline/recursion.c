void f(long n, long *r) { f(n, r); }
void SysOnFormLoad() { long a = 1; if (a < 2) a = 3; else a = 4; }
