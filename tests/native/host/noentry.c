/* A shared library that is not the engine: it lacks the entry point. */
int qor_not_the_engine(void) { return 0; }
