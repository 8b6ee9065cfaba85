// A process that starts and ends and does nothing between: what remains of
// a small run once this is taken away is the program's own start-up and
// work. Linked as the floors are.
int main(void) {
  return 0;
}
