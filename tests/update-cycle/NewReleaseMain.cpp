// Stands for a new release of the main program in the update-cycle test: when run, it
// leaves the file "new-release-ran" in its working directory.
#include <cstdio>

int main()
{
    std::FILE *marker = std::fopen("new-release-ran", "w");
    if (!marker)
        return 1;
    std::fputs("ran\n", marker);
    return std::fclose(marker) == 0 ? 0 : 1;
}
