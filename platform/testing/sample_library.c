/* A library for the dynamic library tests; two builds differ in the value. */
#ifdef _WIN32
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
    int qm_sample_value(void) {
  return QM_SAMPLE_VALUE;
}
