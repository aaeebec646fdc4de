// Replaces the program's operator new and delete with mimalloc's. Debian builds mimalloc to
// take over malloc and free as well, so the whole process then shares one allocator.
#include <mimalloc-new-delete.h>
