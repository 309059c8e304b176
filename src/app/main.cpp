// The lifesim program.
int main() { return 0; }
