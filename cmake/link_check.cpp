// The program of the link checks: it calls nothing; every object file of
// the library under check is linked into it, so that a reference from that
// library to a library above it is left unresolved and the build fails.
int main() { return 0; }
