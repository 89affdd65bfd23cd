// The worksheet builder (being built).
