// The reference host (being built).
