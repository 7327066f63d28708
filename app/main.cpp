/*
 * Runs the client without hooks and returns its exit status.
 */
#include "app/client/ClientMain.h"

int main(int argc, char** argv)
{
    return runClient(argc, argv);
}
