// A program and a library that only carry the package note their link gives them.
int main() {
    return 0;
}
