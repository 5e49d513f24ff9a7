short s = 7; char c = 65;
void f(long n, long *r) { long a[4]; long z = 0; for (z = 0; z < 3; z = z + 1) r = s / z; return 5; }
