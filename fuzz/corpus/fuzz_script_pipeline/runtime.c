runtime Sum(long a, long b, long *out);
runtime Text(char *t);
void g(char *name) { long r = 0; Text(name); Text("Hallo {"); Sum(1, 2, &r); }
