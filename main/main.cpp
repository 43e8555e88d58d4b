/*
 * Entry point; start-up and the event loop live in RunZelvano.
 */
#include "main/Startup.h"

int main(int argc, char **argv)
{
    return RunZelvano(argc, argv);
}
