/* A library for the dynamic library tests; two builds differ in the value. */
__attribute__((visibility("default"))) int qm_sample_value(void) { return QM_SAMPLE_VALUE; }
