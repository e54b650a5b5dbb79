// Wired to the host platform once the terminal, sound and serial layers land.
int main() { return 0; }
