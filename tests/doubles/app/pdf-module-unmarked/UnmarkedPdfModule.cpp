// A PDF module as one from before pelk asked its module who it is: some of
// the functions, and no identity. pelk must not call into it.
extern "C" [[gnu::visibility("default")]] int pelk_pdf_page_count(const void*) { return 1; }
