// An empty program: linking it with the whole of one layer's library and only
// the libraries below it proves that the layer calls nothing above it.
int main() {
    return 0;
}
