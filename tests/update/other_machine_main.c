/* A real executable for the other machine than the launcher's: i386 beside
 * x86_64, x86_64 beside i686. */
int main(void) {
    return 0;
}
