// The camera's settings dialogs (not yet written).
