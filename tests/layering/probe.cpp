// Includes the one header its target names; tests/layering compiles it against chosen links.
#include RAVEL_PROBE_HEADER
