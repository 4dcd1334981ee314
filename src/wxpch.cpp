// Anchor for the precompiled wx header.
