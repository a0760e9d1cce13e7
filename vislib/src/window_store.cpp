// The window store (not yet written).
