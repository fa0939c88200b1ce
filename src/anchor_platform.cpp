// Keeps the library non-empty while its folders are filled in.
namespace anchor_platform { int anchor = 0; }
