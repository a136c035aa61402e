function inner() {
    throw new Error("kaboom");
}
inner();
