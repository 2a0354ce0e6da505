/* A stand-in program image: a marker text in the executable's "qm_image"
 * section, which the good test kernel writes out to show where its entry was
 * pointed. */
__attribute__((section("qm_image"), used)) const char qm_test_image[] = "quillmark test image";
