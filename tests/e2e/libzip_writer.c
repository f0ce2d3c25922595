/* Writes a one-entry ZIP archive with libzip, as other programs on the machine write them:
 * deflated, enciphered with WinZip AES-256, the file's time kept.
 *   libzip_writer <archive> <file> <name in the archive> <password> */
#include <stdio.h>
#include <sys/stat.h>
#include <zip.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s <archive> <file> <name> <password>\n", argv[0]);
        return 2;
    }
    struct stat info;
    if (stat(argv[2], &info) != 0) {
        perror(argv[2]);
        return 1;
    }
    int error = 0;
    zip_t* archive = zip_open(argv[1], ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        fprintf(stderr, "cannot open %s: %d\n", argv[1], error);
        return 1;
    }
    /* A length of 0: the whole file. */
    zip_source_t* source = zip_source_file(archive, argv[2], 0, 0);
    zip_int64_t index = source ? zip_file_add(archive, argv[3], source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 ||
        zip_set_file_compression(archive, (zip_uint64_t)index, ZIP_CM_DEFLATE, 6) != 0 ||
        zip_file_set_encryption(archive, (zip_uint64_t)index, ZIP_EM_AES_256, argv[4]) != 0 ||
        zip_file_set_mtime(archive, (zip_uint64_t)index, info.st_mtime, 0) != 0 ||
        zip_close(archive) != 0) {
        fprintf(stderr, "%s\n", zip_strerror(archive));
        zip_discard(archive);
        return 1;
    }
    return 0;
}
