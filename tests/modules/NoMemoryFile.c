/* Preloaded into a program to stand for a system without memory files: memfd_create fails. */
#include <errno.h>

int memfd_create(const char* name, unsigned int flags) {
    (void)name;
    (void)flags;
    errno = ENOSYS;
    return -1;
}
