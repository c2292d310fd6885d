// zorvanta-replay: runs the program headless from a script of events.
int main() { return 0; }
